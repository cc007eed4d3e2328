// The content model classes, in one include.
#pragma once

#include "models/belief.h"
#include "models/bible.h"
#include "models/hymn.h"
#include "models/lesson.h"
#include "models/pelk_book.h"
#include "models/sabbath_school.h"
#include "models/devotional.h"
#include "models/plan.h"
