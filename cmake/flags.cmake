# The language level, warnings and definitions every build of the tree uses:
# the main build and the fuzz build (fuzz/) both include this file, so that
# code that builds warning-free in one builds so in the other.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

add_compile_options(-Wall -Wextra -Wformat=2 -Wformat-security -Wshadow -Wpedantic -Wconversion)
# clang's -Wconversion also takes in every signed/unsigned mix, which GCC's
# leaves out for C++; both compilers check the same conversions.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-sign-conversion)
endif()
# GCC 12's optimiser reports "literal" + std::string as an overlapping
# memcpy (-Wrestrict) inside the standard library; GCC 13 no longer does.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
add_compile_definitions(_FILE_OFFSET_BITS=64 _GNU_SOURCE)
