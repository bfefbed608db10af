// Default alias file of vrinst (see docs/alias-file.md for the format).
//
// Each line names a macro that stands for a construct, so that its calls are
// instrumented like the construct.  The names below are reserved for vrinst
// and appear in no code unless it opts in, for instance with
//     #define VRN_IF(condition) if (condition)
//     #define VRN_WHILE(condition) while (condition)
// A file of your own replaces this one with -alias <file>.
VRN_IF($$) | if
VRN_WHILE($$) | while
