#ifndef WYVO_RUN_CONSOLE_H_
#define WYVO_RUN_CONSOLE_H_

namespace wyvo {

// Prepares the standard streams and signals for a run, before any output:
// standard output is unbuffered on a terminal and block-buffered elsewhere,
// standard error unbuffered; a failing console (SIGPIPE) or a file-size limit
// (SIGXFSZ) turns into failed writes instead of ending the process.
void set_up_console();

}  // namespace wyvo

#endif  // WYVO_RUN_CONSOLE_H_
