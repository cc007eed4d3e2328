// Progress in reading plans and church programmes.
#pragma once

#include <string>
#include <vector>

#include "models/records.h"
#include "platform/future.h"

namespace cv {

class StateStore;
struct PlanDef;

// Main thread only. Each mutator stores what it changed and returns whether anything changed.
class Plans {
 public:
  explicit Plans(StateStore& store) : _store(store) {}

  void read();

  const std::vector<PlanProgress>& plans() const { return _plans; }
  const std::vector<PlanProgress>& programmes() const { return _programmes; }
  int planSeq() const { return _planSeq; }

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
  // The programme's held progress, created when missing.
  PlanProgress& _programme(const std::string& id);
  // The progress a mutator changes: the programme's (created when missing) or the held plan.
  PlanProgress* _mutable(const std::string& id);
  const PlanProgress* _heldPlan(const std::string& id) const;
  Future<bool> _persist();

  StateStore& _store;
  std::vector<PlanProgress> _plans;
  int _planSeq = 0;
  std::vector<PlanProgress> _programmes;
};

}  // namespace cv
