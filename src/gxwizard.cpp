// gxwizard.cpp -- class names of the wizard family's base and box makers,
// and the box maker members that need the predefined origin.
#include "gxwizard.h"
#include "gxpredefined.h"

const char *GxWizard::ClassName = "GxWizard";
const char *GxBoundingBoxMaker2::ClassName = "GxBoundingBoxMaker2";
const char *GxBoundingBoxMaker3::ClassName = "GxBoundingBoxMaker3";

void GxBoundingBoxMaker3::Begin()
{
    min = GxOrigin();
    max = GxOrigin();
    first = GXTRUE;
}
