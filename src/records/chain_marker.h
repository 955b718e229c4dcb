// The argument by which koral tells kor_lst that koral started it, so that
// kor_lst starts koral again when it ends; started from a shell, kor_lst
// goes back to the shell instead.
#pragma once

inline constexpr const char* FROM_KORAL_ARG = "--from-koral";
