/* One serialisation pass over an editor stream: the global header and
   footer, the format check, runs of snips with their style list and class
   headers, and editor-data chains. The buffer's own steps are members of
   nyMediaBuffer (media_buffer_stream.cpp). */
#ifndef EDITOR_BUFFER_STREAM_H
#define EDITOR_BUFFER_STREAM_H

class nyBufferData;
class nyEditorStreamIn;
class nyEditorStreamOut;
class nyList;
class nyMediaBuffer;
class nySnip;
class nyStyleList;

bool nyWriteEditorGlobalHeader(nyEditorStreamOut *out);
bool nyReadEditorGlobalHeader(nyEditorStreamIn *in);
bool nyWriteEditorGlobalFooter(nyEditorStreamOut *out);
bool nyReadEditorGlobalFooter(nyEditorStreamIn *in);
/* Reports and answers false unless format "01" and version "01" to "03". */
bool nyCheckEditorFileVersion(nyEditorStreamIn *in);

/* Writes the snips from first up to stop (or those of snips, a list),
   each with its data: from datas in step with the snips, else from the
   buffer's GetSnipData. */
bool nyWriteSnipsToFile(nyEditorStreamOut *out, nyStyleList *styles, nyList *snips, nySnip *first, nySnip *stop,
                        nyList *datas, nyMediaBuffer *buffer);

bool nyWriteBufferDataList(nyEditorStreamOut *out, nyBufferData *first);
/* The chain read, in the reverse of its stored order; null when empty or
   on failure (check the stream). */
nyBufferData *nyReadBufferDataList(nyEditorStreamIn *in);

#endif
