// gxarray.cpp -- the messages and failure reports of the dynamic array,
// kept here so that each text lives in one place and the template's hot
// paths stay small. Each message line is one call of GxErrOut.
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
    GxErrOut("GxArray::Set()\n");
    GxErrOut("  Low Memory Warning!!\n");
}

// The program stops right after the checked-access messages, so their text
// is flushed first.
void GxArrayReport::SubscriptExceeded()
{
    GxErrOut("GxArray::v()\n");
    GxErrOut("  Array Subscript Exceeded\n");
    fflush(stdout);
}

void GxArrayReport::Empty(const char *member)
{
    GxErrOut("GxArray::%s()\n", member);
    GxErrOut("  The array is empty.\n");
    fflush(stdout);
}
