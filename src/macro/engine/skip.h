#pragma once
// Skip regions: literal and comment brackets made by .MCLIT. and .MCCOM.
// Opening one replaces its keyword in the output by the NEWBEG text and
// switches the scanner to the region's closer and the skips that may nest in
// it; closing one puts the NEWEND text back in front of the scanner.

namespace vq {

struct Vq;

/// Opens the skip region of the found keyword (a skip definition, or a skip
/// record inside a region); for the break directive reached inside a region,
/// abandons everything open instead.
void BEGSKIP(Vq& vq);

/// Closes the region whose closer was found.
void ENDSKIP(Vq& vq);

}  // namespace vq
