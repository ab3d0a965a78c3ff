// gxexception.h -- the failure notification hook that allocation-failure
// paths report to.
#ifndef GXEXCEPTION_H
#define GXEXCEPTION_H

class GxExceptionHandler {
public:
    // The kind of failure reported; the library reports only OUTOFMEMORY.
    enum EXCEPTIONTYPE { OUTOFMEMORY = 1 };

    static GxExceptionHandler *defaultHandler; // registered handler, not owned

    // Makes this object the registered handler; the caller keeps it alive.
    void Register() { defaultHandler = this; }
    // Passes a report to the registered handler, if any.
    static void Exception(EXCEPTIONTYPE type, const char *text);
    // What a registered handler does with a report; the base does nothing.
    virtual void Reaction(EXCEPTIONTYPE type, const char *text);
};

#endif
