#pragma once
// Emptying the dictionary: .MCCLR. and the clean-up at the end of a run.

namespace vq {

struct Vq;
struct Vertex;
struct SecondaryFrame;

/// Frees every definition made by the text with its default values, every
/// skip record of both skip lists and the default values of the system
/// directives; every tree node goes back to the node pool and the
/// first-character table is emptied.  For .MCCLR. (final false) the system
/// directives are entered again under their current names; at the end of the
/// run (final true) the dictionary is left empty.  MAXCALLLTH and the stack
/// are not touched.
void CLEAR(Vq& vq, bool final);

/// Drops the chain of definitions from v down its links (default values
/// dropped, definitions made by the text freed, system definitions kept).
/// Result: the node that ends the chain, or null.
Vertex* DROPCHAIN(Vq& vq, Vertex* v);

/// Drops a skip list from r on: every record is freed but the static end
/// record.
void DROPCHAIN(Vq& vq, SecondaryFrame* r);

}  // namespace vq
