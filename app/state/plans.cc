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

// Keeps the plans, the programmes and the custom plan counter as one PlanState in a single
// StoredCollection, so a change that touches several of them is one change. Each mutator hands
// `_state` a function that looks its record up by id in the state it is given and returns whether
// it altered anything. Ids that pass isProgrammeId go to the programme list, which creates missing
// progress on demand; other ids must already be held as plans. `read` comes first, since it also
// moves programme progress out of the plan list.
constexpr const char* kPlansKey = "plans";
constexpr const char* kProgrammesKey = "programmes";
constexpr const char* kPlanSeqKey = "planSeq";

// The positions follow the key order given in the Plans constructor: 0 the plans, 1 the
// programmes, 2 the counter. encodePlanState and planStateReadable rely on the same order.
PlanState decodePlanState(const stored::Values& v) {
  PlanState out;
  out.plans = decodePlanProgress(stored::text(v.at(0)));
  out.programmes = decodePlanProgress(stored::text(v.at(1)));
  const std::int64_t* seq = v.at(2) ? std::get_if<std::int64_t>(&*v.at(2)) : nullptr;
  // A counter that is missing, of another type, negative or above INT_MAX leaves `seq` at 0: a
  // stored 7 gives 7, a stored -1 gives 0. The check precedes the cast, which would otherwise
  // change a larger number.
  if (seq && *seq >= 0 && *seq <= INT_MAX) out.seq = static_cast<int>(*seq);
  return out;
}

stored::Values encodePlanState(const PlanState& s) {
  // A counter of 0 is encoded as no value, which decodes to 0 again.
  return {PrefsStore::Value(encodePlanProgress(s.plans)), PrefsStore::Value(encodePlanProgress(s.programmes)),
          s.seq == 0 ? std::optional<PrefsStore::Value>() : PrefsStore::Value(std::int64_t{s.seq})};
}

bool planStateReadable(std::size_t key, const PrefsStore::Stored& row) {
  // The counter's row always counts as readable because decoding turns a bad one into 0; the two
  // lists must hold array text.
  return key == 2 || stored::textReadable(row, StoredForm::array);
}

const StoredCollection<PlanState>::Codec kPlanCodec{&decodePlanState, &encodePlanState, &planStateReadable,
                                                    &stored::same<PlanState>};

// The programme's held progress, created when missing.
PlanProgress& programmeIn(PlanState& s, const std::string& id) {
  auto it = std::find_if(s.programmes.begin(), s.programmes.end(), [&](const PlanProgress& p) { return p.id == id; });
  if (it != s.programmes.end()) return *it;
  // May reallocate the vector, so references into `s.programmes` taken earlier are no longer
  // valid.
  s.programmes.emplace_back(id, kVadAdoru27StartDay);
  return s.programmes.back();
}

// The pointer leads into `s.plans` and holds only until that vector changes.
PlanProgress* heldPlanIn(PlanState& s, const std::string& id) {
  auto it = std::find_if(s.plans.begin(), s.plans.end(), [&](const PlanProgress& p) { return p.id == id; });
  return it == s.plans.end() ? nullptr : &*it;
}

// The progress a mutator changes: the programme's (created when missing) or the held plan.
PlanProgress* mutableIn(PlanState& s, const std::string& id) {
  return isProgrammeId(id) ? &programmeIn(s, id) : heldPlanIn(s, id);
}

// Programme progress kept among the plans moves to the programmes.
bool moveProgrammes(PlanState& s) {
  // Copies are collected first, since erasing from `s.plans` while looping over it would
  // invalidate the loop's iterators.
  std::vector<PlanProgress> moved;
  for (const auto& p : s.plans) {
    if (isProgrammeId(p.id)) moved.push_back(p);
  }
  for (const auto& p : moved) {
    // Finds the entry by its whole value, so two entries with the same id are each removed and
    // their days united. With days 1 and 2 here and 2 and 3 among the programmes, the programme
    // ends with 1, 2 and 3.
    auto it = std::find(s.plans.begin(), s.plans.end(), p);
    if (it != s.plans.end()) s.plans.erase(it);
    PlanProgress& target = programmeIn(s, p.id);
    target.done.insert(p.done.begin(), p.done.end());
  }
  return !moved.empty();
}

}  // namespace

Plans::Plans(StateStore& store) : _state(store, {kPlansKey, kProgrammesKey, kPlanSeqKey}, kPlanCodec) {}

void Plans::read() {
  _state.read();
  // Both lists in one transaction: a failure or a crash leaves the progress where it was.
  _state.change(moveProgrammes);
}

bool Plans::reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket) {
  return _state.reloadIfAny(changedKeys, ticket);
}

// The result points into the held state or at a static record, so a caller must not keep it across
// a mutation.
const PlanProgress* Plans::planById(const std::string& id) const {
  if (!isProgrammeId(id)) {
    auto it = std::find_if(plans().begin(), plans().end(), [&](const PlanProgress& p) { return p.id == id; });
    return it == plans().end() ? nullptr : &*it;
  }
  auto it = std::find_if(programmes().begin(), programmes().end(), [&](const PlanProgress& p) { return p.id == id; });
  if (it != programmes().end()) return &*it;
  // The one programme before any progress: nothing done, from the programme's first day.
  static const PlanProgress fresh(std::string(kVadAdoru27Id), kVadAdoru27StartDay);
  return &fresh;
}

bool Plans::startPlan(const PlanDef& def, int today) {
  if (isProgrammeId(def.id)) return true;
  return _state.change([def, today](PlanState& s) {
    auto it = std::find_if(s.plans.begin(), s.plans.end(), [&](const PlanProgress& p) { return p.id == def.id; });
    if (it != s.plans.end()) {
      // Moves the plan to the front with its progress untouched and the others in order: starting
      // C in A, B, C gives C, A, B.
      std::rotate(s.plans.begin(), it, it + 1);
    } else {
      if (s.plans.size() >= kMaxPlans) {
        // Searches from the back, where plans not started or touched lately end up, for one with
        // no day done. A plan with any day done is never dropped to make room.
        auto victim =
            std::find_if(s.plans.rbegin(), s.plans.rend(), [](const PlanProgress& p) { return p.done.empty(); });
        if (victim == s.plans.rend()) return false;
        // A reverse iterator's base() is one past its element, so the step forward is needed to
        // erase the victim itself: for B in A, B, C, victim.base() is C and next(victim).base() is
        // B.
        s.plans.erase(std::next(victim).base());
      }
      s.plans.insert(s.plans.begin(), progressFor(def, today));
    }
    return true;
  });
}

bool Plans::setPlanDay(const std::string& id, int day, bool done) {
  if (day < 1) return false;
  return _state.change([id, day, done](PlanState& s) {
    PlanProgress* progress = mutableIn(s, id);
    if (!progress) return false;
    // Both branches report a real change only: marking a done day again, or unmarking one not
    // done, gives false.
    return done ? progress->done.insert(day).second : progress->done.erase(day) > 0;
  });
}

bool Plans::setPlanDaysUpTo(const std::string& id, int n) {
  if (n < 1) return false;
  return _state.change([id, n](PlanState& s) {
    PlanProgress* progress = mutableIn(s, id);
    if (!progress) return false;
    bool changed = false;
    // The insert stands left of `||` so it runs for each day; the other way round, the first new
    // day would stop all later inserts. With day 2 done and n = 3, days 1 and 3 are added. Days
    // above n stay as they are.
    for (int d = 1; d <= n; ++d) changed = progress->done.insert(d).second || changed;
    return changed;
  });
}

bool Plans::leavePlan(const std::string& id) {
  if (isProgrammeId(id)) return false;
  return _state.change(
      [id](PlanState& s) { return std::erase_if(s.plans, [&](const PlanProgress& p) { return p.id == id; }) > 0; });
}

// A programme loses its done days but keeps its start day, while a plan also starts again from
// `today`.
bool Plans::resetPlan(const std::string& id, int today) {
  return _state.change([id, today](PlanState& s) {
    if (isProgrammeId(id)) {
      PlanProgress& programme = programmeIn(s, id);
      if (programme.done.empty()) return false;
      programme.done.clear();
      return true;
    }
    PlanProgress* held = heldPlanIn(s, id);
    if (!held) return false;
    *held = held->copyWith({}, today);
    return true;
  });
}

bool Plans::touchPlan(const std::string& id) {
  return _state.change([id](PlanState& s) {
    auto it = std::find_if(s.plans.begin(), s.plans.end(), [&](const PlanProgress& p) { return p.id == id; });
    // A plan already in front reports no change.
    if (it == s.plans.end() || it == s.plans.begin()) return false;
    std::rotate(s.plans.begin(), it, it + 1);
    return true;
  });
}

std::string Plans::nextCustomPlanId() {
  // The number comes from the stored counter inside the transaction, so two processes never
  // give out the same id; the call waits for it.
  auto next = [](PlanState& s) {
    // The counter holds the last number given out, so it is raised before use. With seq 4 and a
    // held plan "c5", it passes 5 and stops at 6, giving "c6".
    ++s.seq;
    while (heldPlanIn(s, "c" + std::to_string(s.seq))) ++s.seq;
    return true;
  };
  auto written = _state.changeAndWait(next, false);
  return "c" + std::to_string(written ? written->seq : planSeq());
}

}  // namespace cv
