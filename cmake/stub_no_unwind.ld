/* Added to the linker's own script for the stub (INSERT keeps the rest of it): the unwind
   tables of the C runtime's and libgcc's objects are left out. Nothing in the stub unwinds: it
   links no unwinder (its failures end in FatalExit, and 32-bit Windows' own exception handling
   reads no tables). crtbegin's table, which starts the list that __gcc_register_frame would
   hand to an unwinder, and crtend's, which ends it, stay, so that list is still well formed. */
SECTIONS
{
  /DISCARD/ : { EXCLUDE_FILE(*crtbegin.o *crtend.o) *(.eh_frame*) }
}
INSERT BEFORE .eh_frame;
