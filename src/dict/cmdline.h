// The command line of the dictionary program, worked off left to right in
// the plain-text phase.
#pragma once

// What the command line asks for when it has been worked off.
enum ArgsResult : int {
    ARGS_DONE = 0,    // go on with the interactive phase
    ARGS_USAGE = 1,   // "-h", "/h" or "-?": show the usage screen and end
};

// Runs argv[1] .. argv[argc - 1]:
//   "-i"                   one more pending index rebuild
//   "-zap"                 empty the dictionary (one more pending rebuild)
//   an argument with "*"   import every matching table (one more)
//   an argument with "@"   import a response file (one more when it added
//                          entries or was read completely)
//   "-h", "/h", "-?"       stop here with ARGS_USAGE
//   an existing table      import it (the shell has already expanded a
//                          wildcard into names; one more)
//   anything else          ignored
ArgsResult do_args(int argc, const char* const* argv);
