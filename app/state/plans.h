// Progress in reading plans and church programmes.
#pragma once

#include <string>
#include <vector>

#include "models/records.h"
#include "platform/future.h"
#include "state/stored_collection.h"

namespace cv {

class StateStore;
struct PlanDef;

// The plans, the programmes and the custom plan counter, stored together.
struct PlanState {
  std::vector<PlanProgress> plans;
  std::vector<PlanProgress> programmes;
  int seq = 0;
  bool operator==(const PlanState&) const = default;
};

// Main thread only. Each mutator applies its change to the held and the stored progress and
// returns whether anything changed.
class Plans {
 public:
  explicit Plans(StateStore& store);

  // Also moves programme progress an earlier version kept among the plans, in one write.
  void read();
  bool reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket);

  const std::vector<PlanProgress>& plans() const { return _state.value().plans; }
  const std::vector<PlanProgress>& programmes() const { return _state.value().programmes; }
  int planSeq() const { return _state.value().seq; }

  // The programme's progress (a fresh one, not held, when it has none yet) or the held plan,
  // else null.
  const PlanProgress* planById(const std::string& id) const;

  // `today` is the current epoch day. False when the plan list is full of started plans.
  bool startPlan(const PlanDef& def, int today);
  bool setPlanDay(const std::string& id, int day, bool done);
  bool setPlanDaysUpTo(const std::string& id, int n);
  bool leavePlan(const std::string& id);
  bool resetPlan(const std::string& id, int today);
  // Moves a held plan to the front.
  bool touchPlan(const std::string& id);
  std::string nextCustomPlanId();

 private:
  StoredCollection<PlanState> _state;
};

}  // namespace cv
