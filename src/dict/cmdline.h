// The command line of the dictionary program, worked off left to right in
// the plain-text phase.
#pragma once

// What the command line asks for when it has been worked off.
enum ArgsResult : int {
    ARGS_DONE = 0,    // go on with the interactive phase
    ARGS_USAGE = 1,   // "-h", "/h" or "-?": show the usage screen and end
};

// Runs argv[1] .. argv[argc - 1]:
//   "-i"                   rebuild the three indexes now (when no other
//                          program has the dictionary open)
//   "-zap"                 empty the dictionary (when no other program has
//                          it open)
//   an argument with "*"   import every matching table
//   an argument with "@"   import a response file
//   "-h", "/h", "-?"       stop here with ARGS_USAGE
//   an existing table      import it (the shell has already expanded a
//                          wildcard into names)
//   anything else          ignored
// The imports keep the indexes current, so none of this leaves a rebuild
// pending. After a failed write to the dictionary no further import runs.
ArgsResult do_args(int argc, const char* const* argv);
