// Plan and programme progress.
#include "state/plans.h"

#include <algorithm>
#include <climits>

#include "data/plans.h"
#include "data/prefs_codec.h"
#include "data/vad_adoru27.h"
#include "state/state_store.h"

namespace cv {

namespace {

constexpr const char* kPlansKey = "plans";
constexpr const char* kProgrammesKey = "programmes";
constexpr const char* kPlanSeqKey = "planSeq";

}  // namespace

void Plans::read() {
  _plans = decodePlanProgress(_store.str(kPlansKey));
  _programmes = decodePlanProgress(_store.str(kProgrammesKey));

  // Programme progress kept among the plans by an earlier version moves to the programmes.
  std::vector<PlanProgress> moved;
  for (const auto& p : _plans) {
    if (isProgrammeId(p.id)) moved.push_back(p);
  }
  for (const auto& p : moved) {
    auto it = std::find(_plans.begin(), _plans.end(), p);
    if (it != _plans.end()) _plans.erase(it);
    PlanProgress& target = _programme(p.id);
    target.done.insert(p.done.begin(), p.done.end());
  }
  if (!moved.empty()) _persist();

  if (auto seq = _store.num(kPlanSeqKey); seq && *seq >= 0 && *seq <= INT_MAX) _planSeq = static_cast<int>(*seq);
}

Future<bool> Plans::_persist() {
  _store.write(kPlansKey, encodePlanProgress(_plans));
  return _store.write(kProgrammesKey, encodePlanProgress(_programmes));
}

PlanProgress& Plans::_programme(const std::string& id) {
  auto it = std::find_if(_programmes.begin(), _programmes.end(), [&](const PlanProgress& p) { return p.id == id; });
  if (it != _programmes.end()) return *it;
  _programmes.emplace_back(id, kVadAdoru27StartDay);
  return _programmes.back();
}

const PlanProgress* Plans::_heldPlan(const std::string& id) const {
  auto it = std::find_if(_plans.begin(), _plans.end(), [&](const PlanProgress& p) { return p.id == id; });
  return it == _plans.end() ? nullptr : &*it;
}

PlanProgress* Plans::_mutable(const std::string& id) {
  if (isProgrammeId(id)) return &_programme(id);
  auto it = std::find_if(_plans.begin(), _plans.end(), [&](const PlanProgress& p) { return p.id == id; });
  return it == _plans.end() ? nullptr : &*it;
}

const PlanProgress* Plans::planById(const std::string& id) const {
  if (!isProgrammeId(id)) return _heldPlan(id);
  auto it = std::find_if(_programmes.begin(), _programmes.end(), [&](const PlanProgress& p) { return p.id == id; });
  if (it != _programmes.end()) return &*it;
  // The one programme before any progress: nothing done, from the programme's first day.
  static const PlanProgress fresh(std::string(kVadAdoru27Id), kVadAdoru27StartDay);
  return &fresh;
}

bool Plans::startPlan(const PlanDef& def, int today) {
  if (isProgrammeId(def.id)) return true;
  auto it = std::find_if(_plans.begin(), _plans.end(), [&](const PlanProgress& p) { return p.id == def.id; });
  if (it != _plans.end()) {
    std::rotate(_plans.begin(), it, it + 1);
  } else {
    if (_plans.size() >= kMaxPlans) {
      auto victim = std::find_if(_plans.rbegin(), _plans.rend(), [](const PlanProgress& p) { return p.done.empty(); });
      if (victim == _plans.rend()) return false;
      _plans.erase(std::next(victim).base());
    }
    _plans.insert(_plans.begin(), progressFor(def, today));
  }
  _persist();
  return true;
}

bool Plans::setPlanDay(const std::string& id, int day, bool done) {
  if (day < 1) return false;
  PlanProgress* progress = _mutable(id);
  if (!progress) return false;
  const bool changed = done ? progress->done.insert(day).second : progress->done.erase(day) > 0;
  if (!changed) return false;
  _persist();
  return true;
}

bool Plans::setPlanDaysUpTo(const std::string& id, int n) {
  if (n < 1) return false;
  PlanProgress* progress = _mutable(id);
  if (!progress) return false;
  bool changed = false;
  for (int d = 1; d <= n; ++d) changed = progress->done.insert(d).second || changed;
  if (!changed) return false;
  _persist();
  return true;
}

bool Plans::leavePlan(const std::string& id) {
  if (isProgrammeId(id)) return false;
  if (std::erase_if(_plans, [&](const PlanProgress& p) { return p.id == id; }) == 0) return false;
  _persist();
  return true;
}

bool Plans::resetPlan(const std::string& id, int today) {
  if (isProgrammeId(id)) {
    PlanProgress& programme = _programme(id);
    if (programme.done.empty()) return false;
    programme.done.clear();
    _persist();
    return true;
  }
  PlanProgress* held = _mutable(id);
  if (!held) return false;
  *held = held->copyWith({}, today);
  _persist();
  return true;
}

bool Plans::touchPlan(const std::string& id) {
  auto it = std::find_if(_plans.begin(), _plans.end(), [&](const PlanProgress& p) { return p.id == id; });
  if (it == _plans.end() || it == _plans.begin()) return false;
  std::rotate(_plans.begin(), it, it + 1);
  _persist();
  return true;
}

std::string Plans::nextCustomPlanId() {
  ++_planSeq;
  while (_heldPlan("c" + std::to_string(_planSeq))) ++_planSeq;
  _store.write(kPlanSeqKey, std::int64_t{_planSeq}, false);
  return "c" + std::to_string(_planSeq);
}

}  // namespace cv
