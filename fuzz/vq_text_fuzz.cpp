#include "vq_text.inc"
