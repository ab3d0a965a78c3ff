// gxprintf_internal.h -- the count of error messages asked for, by which a
// source that keeps the answer of a computation can tell that the
// computation printed nothing. Not part of the installed interface.
#ifndef GXPRINTF_INTERNAL_H
#define GXPRINTF_INTERNAL_H

#include <cstdint>

namespace gxinternal {

// How many times GxErrOut has been called in this process, whether the
// error switch let the message through or not (any thread counts).
std::uint64_t ErrOutCalls();

} // namespace gxinternal

#endif
