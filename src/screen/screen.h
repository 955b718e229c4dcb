// The screen layer in one include: windows, drawing, keys and mouse.
#pragma once

#include "draw.h"
#include "keys.h"
#include "mouse.h"
#include "video.h"
#include "window.h"
