#ifndef WYVO_RUN_RUN_DRIVER_H_
#define WYVO_RUN_RUN_DRIVER_H_

namespace wyvo {

// Runs the tool once in the current directory: reads the settings, tags every
// MP3 file of the description list and prints the report. Returns the exit
// status of a normal run; a fatal end leaves through fatal_exit().
int run_wyvo();

}  // namespace wyvo

#endif  // WYVO_RUN_RUN_DRIVER_H_
