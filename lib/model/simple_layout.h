#pragma once

// The simple-layout writer: layout.xml built from a simple layout's summary
// and, with a logo, the logo's bytes, zipped in memory and written as an
// unsigned package with a fresh scramble key. The Layouts Manager and the
// build's component maker write simple layouts through it.

#include "foundation/formats.h"
#include "model/layout.h"

#include <glib.h>
#include <libxml/tree.h>

struct KvGfxImage;

// A logo's bytes decoded by their content: a JPEG signature is a JPEG, a PNG
// signature a PNG (with its alpha), anything else is parsed as SVG from
// memory. *type is set to KV_FILE_TYPE_JPEG, _PNG or _SVG on success. The
// codecs' messages; "Decoding image data failed." when the SVG parse fails.
KvGfxImage* kv_simple_layout_decode_logo(const guint8* data, gsize length, KvFileType* type);
// Points the summary's logo at a member "logo" with the type's extension.
void kv_simple_layout_set_logo_type(KvLayoutSummary* summary, KvFileType type);

// The layout.xml document of the summary: name, author and version when
// given, the logo when the summary names a logo file, the footer when there
// is footer text. The XML layer's messages.
xmlDoc* kv_simple_layout_create_xml(const KvLayoutSummary* summary);
// Writes the package atomically at `path`. `logo` (the bytes as loaded,
// `logo_length` of them) is the member the summary's logo file name names;
// it is ignored when the summary has no logo. The XML and zip layers'
// messages, the package writer's "Error when creating layout file.".
int kv_simple_layout_write_to_file(const KvLayoutSummary* summary, const guint8* logo, gsize logo_length,
                                   const char* path);
