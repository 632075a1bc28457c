// The shipped program makes no fault of its own.
#include "platform/windows_faults.h"

namespace wyvo::platform::faults {

std::size_t bytes_before_write_fails(void* /*file*/, std::size_t size) {
  return size;
}

bool close_fails(void* /*file*/) { return false; }

void after_close() {}

}  // namespace wyvo::platform::faults
