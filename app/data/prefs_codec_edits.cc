// The codec of the hymn and lesson edit maps (kept apart: it needs the content models).
#include "data/prefs_codec.h"

#include "data/prefs_codec_json.h"

namespace cv {

std::string encodeHymnEdits(const HymnEditMap& edits) { return encodeEditMap(edits); }
HymnEditMap decodeHymnEdits(StoredText text) { return decodeEditMap<HymnText>(text); }
std::string encodeLessonEdits(const LessonEditMap& edits) { return encodeEditMap(edits); }
LessonEditMap decodeLessonEdits(StoredText text) { return decodeEditMap<LessonEdit>(text); }

}  // namespace cv
