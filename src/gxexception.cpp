// gxexception.cpp -- the failure notification hook.
#include "gxexception.h"

GxExceptionHandler *GxExceptionHandler::defaultHandler = nullptr;

void GxExceptionHandler::Exception(EXCEPTIONTYPE type, const char *text)
{
    // Until some object calls Register, reports go nowhere; after that, each one goes to the
    // Reaction of the last object registered.
    if (defaultHandler)
        defaultHandler->Reaction(type, text);
}

void GxExceptionHandler::Reaction(EXCEPTIONTYPE, const char *) {}
