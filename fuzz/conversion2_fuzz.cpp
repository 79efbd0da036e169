#include "conversion.inc"
