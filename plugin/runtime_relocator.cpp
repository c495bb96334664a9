// The C run-time's start-up applies pseudo-relocations, the fix-ups that auto-imported data would
// need, with VirtualProtect and VirtualQuery. The module is linked with both auto-import and
// runtime pseudo-relocations off, so the link fails if it ever needed one, and its list is always
// empty: this stands in for the run-time's relocator, which would bring those calls, and its error
// reporting through stdio, into the host's process for nothing.
extern "C" void _pei386_runtime_relocator(void) {}
