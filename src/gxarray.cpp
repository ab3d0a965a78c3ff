// gxarray.cpp -- the messages and failure reports of the dynamic array,
// kept here so that each text lives in one place and the template's hot
// paths stay small.
#include "gxarray.h"

#include <cstdio>

void GxArrayReport::IntegerOverflow()
{
    GxErrOut("GxArray::Alloc()\n");
    GxErrOut("  Integer Overflow!!!\n");
}

void GxArrayReport::AllocOutOfMemory()
{
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Alloc()");
    GxErrOut("GxArray::Alloc()\n");
    GxErrOut("  Out of memory!!!\n");
}

void GxArrayReport::ShrinkOutOfMemory()
{
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Shrink()");
}

void GxArrayReport::SetLowMemory()
{
    GxErrOut("GxArray::Set()\n  Low Memory Warning!!\n");
}

// The program stops right after these two, so the text is flushed first.
void GxArrayReport::SubscriptExceeded()
{
    GxErrOut("GxArray::v()\n  Array Subscript Exceeded\n");
    fflush(stdout);
}

void GxArrayReport::Empty(const char *member)
{
    GxErrOut("GxArray::%s()\n  The array is empty.\n", member);
    fflush(stdout);
}
