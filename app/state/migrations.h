// The one-time migrations of stored data. Each writes its marker only once its data writes
// succeeded, so a migration whose writes failed runs again on the next start; every migration
// gives the same result when it runs again.
#pragma once

#include <string>
#include <vector>

#include "platform/future.h"
#include "platform/prefs_store.h"

namespace cv {

class Annotations;
class Collections;
class ReadingLog;
class StateLife;
class StateStore;

// Main thread only; lives as long as the parts it migrates.
class Migrations {
 public:
  Migrations(StateStore& store, const StateLife& life, Annotations& annotations, Collections& collections,
             ReadingLog& log)
      : _store(store), _life(life), _annotations(annotations), _collections(collections), _log(log) {}

  // Runs every migration in order; completes when all are done, whatever their outcome.
  Future<void> run();

 private:
  Future<void> _migrateNotesToRich();
  Future<void> _dropStalePelkAnnotations();
  Future<void> _dropStaleLessonBlockHighlights();
  Future<void> _dropStaleHymnVerseHighlights();
  Future<void> _consolidateShonaHymnal();
  Future<void> _dropMisfoldedShonaHymnHighlights();
  Future<void> _dropStaleKjvWordMarks();
  Future<void> _numberProseNoteAnchorsByUnit();
  Future<void> _dropHighlightKeys(const std::vector<std::string>& keys, const std::string& marker, int markerValue);
  // Writes the marker once `writes` all succeeded; completes when done either way.
  Future<void> _markWhenStored(std::vector<Future<bool>> writes, const std::string& marker, PrefsStore::Value value);

  StateStore& _store;
  const StateLife& _life;
  Annotations& _annotations;
  Collections& _collections;
  ReadingLog& _log;
};

}  // namespace cv
