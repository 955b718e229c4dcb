// The screen layer in one include: windows, drawing, keys and mouse.
#pragma once

#include "screen/draw.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/window.h"
