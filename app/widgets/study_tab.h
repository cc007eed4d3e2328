// The verse study sheet's tabs, in their order.
#pragma once

namespace cv {

enum class StudyTab { crossRefs, commentary, compare };

}  // namespace cv
