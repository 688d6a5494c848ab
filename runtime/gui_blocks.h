/* The compiled blocks of the runtime image: Scheme source under
   runtime/blocks/, compiled at build time by lumex (compile-block.ss) and
   linked in as data. */
#ifndef RUNTIME_GUI_BLOCKS_H
#define RUNTIME_GUI_BLOCKS_H

struct GuiBlock {
  const unsigned char *bytes;
  long size;
};

/* One expression defining the signature tolvin^. */
extern const GuiBlock tolvin_signature_block;
/* One expression whose value takes the primitive unit and answers the
   installer of the GUI's names. */
extern const GuiBlock tolvin_library_block;

#endif
