// Scene objects, the order of calls, screens, frames and the time-driven services.
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/event_hook.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "support/fixture.h"

namespace vd {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes every call it receives into a shared journal as "<object>:<call>".
class Recorder : public Component {
 public:
  // One journal for all recorders, whatever object they sit on, so the order of calls between
  // objects can be compared. Being static, it also outlives the objects and the engine that write
  // to it.
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }
  // Ping is described twice under one name, once without an argument and once with an int. The
  // hook tests at the end rely on both forms being there to choose from.
  static void Describe(Describer<Recorder>& d) {
    d.name("Recorder").op("Ping", &Recorder::Ping).op("Ping", &Recorder::PingWith);
  }

  void Ping() { Note("ping"); }
  void PingWith(int value) { Note("ping " + std::to_string(value)); }
  void OnCreated() override { Note("created"); }
  void OnShown() override { Note("shown"); }
  void OnStarted() override { Note("started"); }
  void OnFrame() override {
    if (record_frames)
      Note("frame");
  }
  void OnHidden() override { Note("hidden"); }
  void OnDestroyed() override { Note("destroyed"); }

  // Off by default, so that a test about other calls can run frames without a "frame" entry from
  // each one.
  bool record_frames = false;

 private:
  void Note(const std::string& call) { Journal().push_back(object().name() + ":" + call); }
};

class EngineTest : public test::EngineFixture {
 protected:
  // The journal is static and keeps what an earlier test in the same process left there, so each
  // test has to begin by emptying it.
  EngineTest() { Recorder::Journal().clear(); }

  // Outside a screen load, the created and shown calls have already run when this returns. Tests
  // that care only about later calls therefore empty the journal after it.
  Recorder& AddRecorder(const std::string& name, SceneObject* parent = nullptr) {
    return engine_.CreateObject(name, parent).Add<Recorder>();
  }
  // Hands over the entries and leaves the journal empty, so each expectation sees only the calls
  // made since the one before. The journal object itself stays in place, and references to it
  // remain valid.
  static std::vector<std::string> TakeJournal() { return std::exchange(Recorder::Journal(), {}); }
};

TEST_F(EngineTest, OrderOfCallsAcrossAScreenLoad) {
  engine_.RegisterScreen("First", [](Engine& e) {
    SceneObject& a = e.CreateObject("A");
    a.Add<Recorder>();
    e.CreateObject("B", &a).Add<Recorder>();
  });
  engine_.RegisterScreen("Second", [](Engine& e) { e.CreateObject("C").Add<Recorder>(); });
  ASSERT_TRUE(engine_.LoadFirstScreen());
  // Created for the whole batch, then shown; started waits for the first frame.
  EXPECT_THAT(TakeJournal(), ElementsAre("A:created", "B:created", "A:shown", "B:shown"));

  engine_.Frame();
  EXPECT_THAT(TakeJournal(), ElementsAre("A:started", "B:started"));

  // True means that the request was accepted, not that the screen is loaded; the next frame
  // carries it out.
  ASSERT_TRUE(engine_.LoadScreen("Second"));
  EXPECT_THAT(TakeJournal(), IsEmpty()) << "a load waits for the end of the frame";
  engine_.Frame();
  // The old screen goes completely before the new one is built. A and B form one tree, which is
  // hidden as a whole before any of it is destroyed. C gets no started call yet, because this
  // frame's start step had passed before C existed.
  EXPECT_THAT(TakeJournal(), ElementsAre("A:hidden", "B:hidden", "A:destroyed", "B:destroyed",
                                         "C:created", "C:shown"));
  EXPECT_EQ(engine_.screen_name(), "Second");
  // Positions count from 0 in the order of registration, so the second screen is at 1.
  EXPECT_EQ(engine_.screen_position(), 1);
  engine_.Frame();
  EXPECT_THAT(TakeJournal(), ElementsAre("C:started"));
}

TEST_F(EngineTest, ShowingAndHidingFollowTheHierarchy) {
  Recorder& parent = AddRecorder("Parent");
  Recorder& child = AddRecorder("Child", &parent.object());
  // Hidden before its first frame, so the child is not started together with its parent; its
  // started call is still owed at the end of the test.
  child.object().SetShown(false);
  engine_.Frame();
  TakeJournal();

  parent.object().SetShown(false);
  EXPECT_THAT(TakeJournal(), ElementsAre("Parent:hidden")) << "the child was hidden already";
  child.object().SetShown(true);
  EXPECT_THAT(TakeJournal(), IsEmpty()) << "its parent is still hidden";
  EXPECT_FALSE(child.object().shown());
  // shown_self() is the object's own flag, while shown() also needs every ancestor to be shown.
  // Here the flag is set but the parent is hidden.
  EXPECT_TRUE(child.object().shown_self());
  parent.object().SetShown(true);
  EXPECT_THAT(TakeJournal(), ElementsAre("Parent:shown", "Child:shown"));
  engine_.Frame();
  EXPECT_THAT(TakeJournal(), ElementsAre("Child:started")) << "started once first shown";
}

TEST_F(EngineTest, NeverShownComponentNeverStartsNorUpdates) {
  SceneObject& hidden = engine_.CreateObject("Hidden");
  // Hidden before the component is added, so the component is created but gets no shown call, and
  // without that neither started nor frame.
  hidden.SetShown(false);
  hidden.Add<Recorder>().record_frames = true;
  engine_.RunFrames(3);
  EXPECT_THAT(TakeJournal(), ElementsAre("Hidden:created"));
}

TEST_F(EngineTest, SurvivorsOutliveScreenLoads) {
  engine_.RegisterScreen("One", [](Engine& e) {
    SceneObject& holder = e.CreateObject("Holder");
    SceneObject& keeper = e.CreateObject("Keeper", &holder);
    keeper.Add<Recorder>();
    // Called while the screen is being built: the keeper leaves Holder at once, and so is not
    // destroyed along with it when the screen goes.
    e.SurviveScreenLoads(keeper);
    e.CreateObject("Gone").Add<Recorder>();
  });
  engine_.RegisterScreen("Two", [](Engine& e) { e.CreateObject("Fresh"); });
  engine_.LoadFirstScreen();
  // A Ref instead of a pointer, so that after the load the test can ask whether the object still
  // exists without touching freed memory.
  Ref<SceneObject> keeper = engine_.FindPath("Keeper")->ref();
  EXPECT_EQ(keeper->parent(), nullptr) << "a survivor becomes a root";
  engine_.Frame();
  TakeJournal();

  engine_.LoadScreen(1);
  engine_.Frame();
  // The keeper's recorder notes nothing at all: surviving a load does not hide and show it again.
  // Holder goes too, but carries no recorder to say so.
  EXPECT_THAT(TakeJournal(), ElementsAre("Gone:hidden", "Gone:destroyed"));
  ASSERT_TRUE(keeper);
  EXPECT_NE(engine_.FindPath("/Keeper"), nullptr);
  EXPECT_NE(engine_.FindPath("/Fresh"), nullptr);
  EXPECT_EQ(engine_.FindPath("/Holder"), nullptr);
}

TEST_F(EngineTest, WeakReferencesReadAsGoneAfterDestroy) {
  SceneObject& deferred = engine_.CreateObject("Deferred");
  Recorder& recorder = AddRecorder("Child", &deferred);
  SceneObject& at_once = engine_.CreateObject("AtOnce");
  Ref<SceneObject> deferred_ref = deferred.ref();
  Ref<Recorder> child_ref = recorder.RefAs<Recorder>();
  Ref<SceneObject> at_once_ref = at_once.ref();

  // Unlike Destroy(), this takes effect before it returns, so the reference already reads as gone
  // on the next line.
  engine_.DestroyNow(at_once);
  EXPECT_FALSE(at_once_ref);
  EXPECT_EQ(engine_.FindByName("AtOnce"), nullptr);

  engine_.Destroy(deferred);
  EXPECT_TRUE(deferred_ref) << "a plain destroy waits for the end of the frame";
  engine_.Frame();
  EXPECT_FALSE(deferred_ref);
  EXPECT_FALSE(child_ref) << "children and their components go with their object";
  EXPECT_EQ(deferred_ref.get(), nullptr);
  EXPECT_TRUE(Ref<SceneObject>().gone());
}

TEST_F(EngineTest, DestroyingAComponentLeavesItsObject) {
  Recorder& recorder = AddRecorder("Host");
  Ref<Recorder> ref = recorder.RefAs<Recorder>();
  // The component gets the same hidden and destroyed calls as if its whole object had gone, while
  // the object stays and can still be found.
  engine_.DestroyNow(recorder);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine_.FindByName("Host")->Get<Recorder>(), nullptr);
  EXPECT_THAT(TakeJournal(),
              ElementsAre("Host:created", "Host:shown", "Host:hidden", "Host:destroyed"));
}

TEST_F(EngineTest, Lookups) {
  SceneObject& root = engine_.CreateObject("Root");
  SceneObject& shown_child = engine_.CreateObject("Item", &root);
  SceneObject& hidden_branch = engine_.CreateObject("Branch", &root);
  SceneObject& deep = engine_.CreateObject("Deep", &hidden_branch);
  // Deep's own flag stays set; it counts as hidden only because its parent is. The lookups below
  // go by that combined state.
  hidden_branch.SetShown(false);
  shown_child.SetTag("Pickup");
  deep.SetTag("Pickup");
  deep.Add<Recorder>();

  EXPECT_EQ(engine_.FindByName("Item"), &shown_child);
  EXPECT_EQ(engine_.FindByName("Deep"), nullptr) << "hidden objects are not found by default";
  EXPECT_EQ(engine_.FindByName("Deep", true), &deep);
  EXPECT_EQ(engine_.FindAllByTag("Pickup").size(), 1u);
  EXPECT_EQ(engine_.FindAllByTag("Pickup", true).size(), 2u);
  EXPECT_EQ(engine_.FindFirst<Recorder>(), nullptr) << "the only recorder is hidden";
  EXPECT_EQ(root.GetInChildren<Recorder>(), nullptr);
  EXPECT_NE(root.GetInChildren<Recorder>(true), nullptr);
  EXPECT_EQ(&deep.root(), &root);
  // A leading slash makes the path start at a root, and each step must then match a child's name.
  // Hidden objects on the way do not stop it.
  EXPECT_EQ(engine_.FindPath("/Root/Branch/Deep"), &deep);
  EXPECT_EQ(engine_.FindPath("Deep"), &deep) << "a bare name finds hidden objects too";
  EXPECT_EQ(engine_.FindPath("/Root/Nope"), nullptr);
  EXPECT_EQ(deep.path(), "/Root/Branch/Deep");
  hidden_branch.SetShown(true);
  EXPECT_EQ(engine_.FindFirst<Recorder>(), deep.Get<Recorder>());
}

TEST_F(EngineTest, ReparentingKeepsWorldOrLocalPlacement) {
  SceneObject& a = engine_.CreateObject("A");
  a.SetLocalPosition({10, 0, 0});
  // A is turned as well as moved, so keeping B's world position means undoing both, not just
  // subtracting A's position.
  a.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  SceneObject& b = engine_.CreateObject("B");
  b.SetLocalPosition({1, 2, 3});

  // With true the world placement is kept and the local one recomputed. B stays at (1, 2, 3):
  // relative to A that is (-9, 2, 3), and undoing the quarter turn gives the local position (-3,
  // 2, -9).
  ASSERT_TRUE(b.SetParent(&a, true));
  const glm::vec3 world = b.world_position();
  EXPECT_NEAR(world.x, 1, 1e-4);
  EXPECT_NEAR(world.y, 2, 1e-4);
  EXPECT_NEAR(world.z, 3, 1e-4);

  SceneObject& c = engine_.CreateObject("C");
  c.SetLocalPosition({1, 0, 0});
  // With false the local numbers are kept, so the object moves in the world. The turn takes (1, 0,
  // 0) to (0, 0, -1), and adding A's (10, 0, 0) gives (10, 0, -1).
  ASSERT_TRUE(c.SetParent(&a, false));
  EXPECT_NEAR(c.local().position.x, 1, 1e-6);
  const glm::vec3 moved = c.world_position();  // rotated 90 degrees about y, then moved by A
  EXPECT_NEAR(moved.x, 10, 1e-4);
  EXPECT_NEAR(moved.z, -1, 1e-4);

  // C is already a child of A, so this move would close a loop in the tree. It is refused with
  // false, and A stays a root.
  EXPECT_FALSE(a.SetParent(&c)) << "an object cannot move under its own descendant";
  EXPECT_EQ(a.parent(), nullptr);
}

// The frame calls components in tree order however the tree came to be: after a move under
// another parent, after a component added late, and with hidden subtrees left out.
TEST_F(EngineTest, FrameUpdatesFollowTheTreeAsItIsNow) {
  SceneObject& a = engine_.CreateObject("A");
  SceneObject& b = engine_.CreateObject("B");
  a.Add<Recorder>().record_frames = true;
  b.Add<Recorder>().record_frames = true;
  // This frame also makes the started calls. Its entries are thrown away so that the next frame
  // shows nothing but "frame" entries; the same pattern returns after each change below.
  engine_.Frame();
  TakeJournal();
  engine_.Frame();
  EXPECT_THAT(TakeJournal(), ElementsAre("A:frame", "B:frame"));

  // A was made first, but a parent is called before its children, so the order turns round.
  ASSERT_TRUE(a.SetParent(&b));
  engine_.Frame();
  EXPECT_THAT(TakeJournal(), ElementsAre("B:frame", "A:frame"));

  // Made before D, so C holds the place between A and D even while it is hidden and left out.
  SceneObject& c = engine_.CreateObject("C", &b);
  c.SetShown(false);
  c.Add<Recorder>().record_frames = true;
  AddRecorder("D", &b).record_frames = true;
  engine_.Frame();
  TakeJournal();
  engine_.Frame();
  EXPECT_THAT(TakeJournal(), ElementsAre("B:frame", "A:frame", "D:frame"));

  c.SetShown(true);
  engine_.Frame();
  TakeJournal();
  engine_.Frame();
  // Once shown, C is called in its place among its siblings, not after D, which started earlier.
  EXPECT_THAT(TakeJournal(), ElementsAre("B:frame", "A:frame", "C:frame", "D:frame"));
  engine_.DestroyNow(a);
  TakeJournal();
  engine_.Frame();
  EXPECT_THAT(TakeJournal(), ElementsAre("B:frame", "C:frame", "D:frame"));
}

// Roots taken out, many at a time or one by one, leave the others in order, and each is found
// where it now stands.
TEST_F(EngineTest, RootsStayInOrderAsOthersGo) {
  std::vector<SceneObject*> made;
  for (const char* name : {"A", "B", "C", "D", "E"})
    made.push_back(&engine_.CreateObject(name));
  const auto names = [this] {
    std::vector<std::string> out;
    for (const auto& root : engine_.roots())
      out.push_back(root->name());
    return out;
  };
  // made keeps its pointers to destroyed objects. Those entries must not be used again; the steps
  // below touch only objects that still live.
  engine_.DestroyNow(*made[1]);
  engine_.DestroyNow(*made[3]);
  EXPECT_THAT(names(), ElementsAre("A", "C", "E"));
  // C was the third root and becomes the second once B, which stood before it, is gone.
  EXPECT_EQ(made[2]->sibling_index(), 1u);
  // Going under E and back to the top does not restore the old place: A joins the roots at the
  // end, which gives C, E, A.
  ASSERT_TRUE(made[0]->SetParent(made[4]));
  ASSERT_TRUE(made[0]->SetParent(nullptr));
  EXPECT_THAT(names(), ElementsAre("C", "E", "A"));
  engine_.DestroyNow(*made[4]);
  engine_.DestroyNow(*made[2]);
  EXPECT_THAT(names(), ElementsAre("A"));
  EXPECT_EQ(engine_.FindByName("A"), made[0]);
}

// Every change of a watched object's local placement or parent is noted once until taken; an
// object not watched is never noted.
TEST_F(EngineTest, AWatchedObjectNotesEachChangeOfPlacement) {
  // apply is a plain function pointer, so the lambdas in the table must not capture anything; the
  // objects they work on come in as arguments.
  struct Case {
    const char* change;
    void (*apply)(SceneObject& object, SceneObject& other);
  };
  const Case cases[] = {
      {"local position", [](SceneObject& o, SceneObject&) { o.SetLocalPosition({1, 0, 0}); }},
      {"local rotation",
       [](SceneObject& o, SceneObject&) { o.SetLocalRotation(glm::quat(0, 0, 1, 0)); }},
      {"local scale", [](SceneObject& o, SceneObject&) { o.SetLocalScale({2, 2, 2}); }},
      {"local placement", [](SceneObject& o, SceneObject&) { o.SetLocal(Placement{}); }},
      {"world position", [](SceneObject& o, SceneObject&) { o.SetWorldPosition({0, 3, 0}); }},
      {"world rotation",
       [](SceneObject& o, SceneObject&) { o.SetWorldRotation(glm::quat(0, 1, 0, 0)); }},
      {"parent", [](SceneObject& o, SceneObject& other) { o.SetParent(&other); }},
  };
  for (const Case& c : cases) {
    SceneObject& watched = engine_.CreateObject("Watched");
    SceneObject& plain = engine_.CreateObject("Plain");
    SceneObject& other = engine_.CreateObject("Other");
    watched.WatchPlacement();
    // Empties the list, so that anything noted while the objects were set up cannot be counted as
    // part of the change under test.
    engine_.TakeMovedObjects();
    // Applied twice to show that one object appears only once in the list, however often it
    // changes before the list is taken.
    c.apply(watched, other);
    c.apply(watched, other);
    c.apply(plain, other);
    const auto moved = engine_.TakeMovedObjects();
    ASSERT_EQ(moved.size(), 1u) << c.change;
    EXPECT_EQ(moved.front().lock().get(), &watched) << c.change;
    // Taking the list arms the object again. The setters write the same values as before and are
    // still noted, so the note does not depend on the value being different. In the parent case,
    // watched now moves from other to plain.
    c.apply(watched, plain);
    EXPECT_EQ(engine_.TakeMovedObjects().size(), 1u) << c.change << ", after the first was taken";
    // The order matters: after the parent case, watched is a child of plain. Destroying plain
    // first would take watched with it and leave its pointer dangling for the next DestroyNow().
    for (SceneObject* o : {&watched, &plain, &other})
      engine_.DestroyNow(*o);
  }
}

// The wait and the label are copied into the coroutine and live as long as it does. The vector is
// only referenced, so it must outlive the routine, or the routine must end before it.
Routine WaitAndNote(std::vector<std::string>& out, Wait wait, std::string label) {
  co_await wait;
  out.push_back(label);
}

// Frames are a sixtieth of a second, so 0.5 seconds is 30 frames. A wait of zero or less still
// takes one frame and never resumes at once.
TEST_F(EngineTest, WaitsResumeAfterExactFrameCounts) {
  Recorder& owner = AddRecorder("Owner");
  struct Case {
    Wait wait;
    int frames;  // the frame in which the routine resumes
  };
  const std::vector<Case> cases = {
      {Seconds(0.5), 30}, {Seconds(1.0), 60},     {Seconds(0), 1},
      {Seconds(-2), 1},   {RealSeconds(0.5), 30}, {NextFrame(), 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out;
    owner.StartRoutine(WaitAndNote(out, c.wait, "done"));
    EXPECT_THAT(out, IsEmpty()) << "never in the frame that began the wait";
    // Runs one frame fewer than the wait needs, so the single frame after the check is the one
    // that must resume it. For a wait of one frame, the loop does not run at all.
    for (int frame = 1; frame < c.frames; ++frame)
      engine_.Frame();
    EXPECT_THAT(out, IsEmpty()) << "too early for a wait of " << c.wait.seconds;
    engine_.Frame();
    EXPECT_THAT(out, ElementsAre("done")) << "wait of " << c.wait.seconds;
  }
}

// The steps of one frame in the order component.h writes down. Delayed calls that fall due in one
// frame run earliest first, those due at the same time in the order they were made.
TEST_F(EngineTest, OneFrameRunsItsStepsInOrder) {
  // The closures below write to the same journal as the recorders, which is what puts posted
  // calls, physics and component calls into one comparable order.
  std::vector<std::string>& journal = Recorder::Journal();
  const auto note = [&journal](std::string what) {
    return [&journal, what] { journal.push_back(what); };
  };
  engine_.RegisterScreen("Next", [](Engine& e) { e.CreateObject("N").Add<Recorder>(); });
  Recorder& owner = AddRecorder("Owner");
  Recorder& doomed = AddRecorder("Doomed");
  // Gets the started calls of Owner and Doomed out of the way; Late, added after this frame, is
  // then the only one still to start.
  engine_.Frame();
  TakeJournal();

  engine_.Post(note("posted"));
  engine_.SetPhysicsStep([&](Engine&) { journal.push_back("physics"); });
  AddRecorder("Late").record_frames = true;
  owner.StartRoutine(WaitAndNote(journal, NextFrame(), "routine"));
  // Both delays are shorter than one frame of about 0.0167 seconds, so all three calls fall due
  // together. The longest is made first, to show that the due time decides before the order of
  // making.
  owner.After(0.010, note("timer at 0.010"));
  owner.After(0.005, note("timer at 0.005, made first"));
  owner.After(0.005, note("timer at 0.005, made second"));
  engine_.Destroy(doomed.object());
  // Queued like the destroy above it; both wait for the end of the frame, where the destroy is
  // carried out before the load.
  ASSERT_TRUE(engine_.LoadScreen("Next"));
  TakeJournal();

  engine_.Frame();
  // Owner and Late are separate roots, so each is hidden and destroyed before the next one is
  // touched, unlike a parent and child, which are hidden together first.
  EXPECT_THAT(
      TakeJournal(),
      ElementsAre("posted", "physics", "Late:started", "Late:frame", "routine",
                  "timer at 0.005, made first", "timer at 0.005, made second", "timer at 0.010",
                  "Doomed:hidden", "Doomed:destroyed", "Owner:hidden", "Owner:destroyed",
                  "Late:hidden", "Late:destroyed", "N:created", "N:shown"));
}

TEST_F(EngineTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
  Recorder& owner = AddRecorder("Owner");
  std::vector<std::string> out;
  owner.StartRoutine(WaitAndNote(out, Seconds(0.1), "game wait"));
  owner.StartRoutine(WaitAndNote(out, RealSeconds(0.1), "real wait"));
  owner.After(0.1, [&] { out.push_back("delayed call"); });
  owner.Every(0.1, 0.1, [&] { out.push_back("timer"); });

  engine_.clock().SetTimeScale(0);
  engine_.RunFrames(30);
  // 30 frames are 0.5 seconds of real time, more than enough for the real wait of 0.1, while the
  // other three are still waiting on a game clock that stands at 0.
  EXPECT_THAT(out, ElementsAre("real wait"));
  EXPECT_DOUBLE_EQ(engine_.clock().game_time(), 0.0);
  EXPECT_NEAR(engine_.clock().real_time(), 0.5, 1e-9);

  engine_.clock().SetTimeScale(1);
  // The frozen frames count for nothing, so the full 0.1 seconds are still to come: 6 frames of a
  // sixtieth. All three fall due in that last frame, routines before delayed calls, and those in
  // the order they were made.
  engine_.RunFrames(6);
  EXPECT_THAT(out, ElementsAre("real wait", "game wait", "delayed call", "timer"));
}

TEST_F(EngineTest, HidingEndsRoutinesButDelayedCallsStillFire) {
  Recorder& owner = AddRecorder("Owner");
  std::vector<std::string> out;
  // The routine and the named call are both due after 60 frames, and hiding comes after 10.
  // Running 60 more goes past that time for both, so the missing routine was ended and not just
  // late.
  owner.StartRoutine(WaitAndNote(out, Seconds(1), "routine"));
  owner.Invoke("Ping", 1);
  engine_.RunFrames(10);
  owner.object().SetShown(false);
  // The routine is gone as soon as SetShown(false) returns, without waiting for a frame.
  EXPECT_EQ(engine_.running_routines(owner), 0u);
  TakeJournal();
  engine_.RunFrames(60);
  EXPECT_THAT(out, IsEmpty());
  EXPECT_THAT(TakeJournal(), ElementsAre("Owner:ping")) << "the named delayed call still runs";

  owner.object().SetShown(true);
  TakeJournal();
  owner.StartRoutine(WaitAndNote(out, NextFrame(), "after"));
  engine_.Frame();
  EXPECT_THAT(out, ElementsAre("after")) << "a shown component can start routines again";
}

// Hiding the component ends its routines, but the one now running cannot be cut off in the middle
// of a step. It goes on to its next co_await and is not resumed from there.
Routine HideSelfThenContinue(Component& self, std::vector<std::string>& out) {
  out.push_back("before");
  self.object().SetShown(false);
  out.push_back("rest of the step");
  co_await NextFrame();
  out.push_back("never");
}

TEST_F(EngineTest, ARoutineThatHidesItsComponentEndsAtItsNextWait) {
  Recorder& owner = AddRecorder("Owner");
  std::vector<std::string> out;
  owner.StartRoutine(HideSelfThenContinue(owner, out));
  engine_.RunFrames(3);
  EXPECT_THAT(out, ElementsAre("before", "rest of the step"));
}

TEST_F(EngineTest, TimersRepeatCancelAndStopWithTheirComponent) {
  Recorder& owner = AddRecorder("Owner");
  int ticks = 0;
  // The first number is the delay before the first call, the second the time between calls. With
  // 1.0 for both, it fires in frames 60, 120 and 180.
  owner.Every(
      1.0, 1.0, [&] { ++ticks; }, "Tick");
  EXPECT_TRUE(owner.IsInvoking("Tick"));
  engine_.RunFrames(59);
  EXPECT_EQ(ticks, 0);
  engine_.Frame();
  EXPECT_EQ(ticks, 1);
  // 180 frames in all by now, which adds the calls of frames 120 and 180.
  engine_.RunFrames(120);
  EXPECT_EQ(ticks, 3);
  owner.CancelInvoke("Tick");
  EXPECT_FALSE(owner.IsInvoking("Tick"));
  engine_.RunFrames(120);
  EXPECT_EQ(ticks, 3);

  owner.Every(0, 1.0, [&] { ++ticks; });
  engine_.Frame();
  EXPECT_EQ(ticks, 4) << "a delay of 0 fires in the next frame";
  // The second timer would fire again a second after its first call; the count staying at 4 over
  // 120 frames shows that it ended with its component.
  engine_.DestroyNow(owner.object());
  engine_.RunFrames(120);
  EXPECT_EQ(ticks, 4);

  Recorder& other = AddRecorder("Other");
  // No frame is run before the log is checked, so an unknown name is reported by the call itself
  // and not when the delay is over.
  other.Invoke("NoSuchOperation", 0);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "NoSuchOperation"));
}

TEST_F(EngineTest, CancellingANameLeavesTheComponentsOtherTimersRunning) {
  // Fired over 120 frames (60 a second), as "<label>@<frame>" counted from the timers' start.
  const std::vector<std::string> all = {"Tick every@30", "Tick after@45", "Tick every@60",
                                        "Other Tick@66", "Blink@75",      "Tick every@90",
                                        "Tick every@120"};
  struct Case {
    std::string cancelled;
    std::vector<std::string> fired;
  };
  const std::vector<Case> cases = {
      {"Tick", {"Other Tick@66", "Blink@75"}},
      {"Blink",
       {"Tick every@30", "Tick after@45", "Tick every@60", "Other Tick@66", "Tick every@90",
        "Tick every@120"}},
      {"Nothing by that name", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cancelling " + c.cancelled);
    Recorder& owner = AddRecorder("Owner");
    Recorder& other = AddRecorder("Other");
    // The clock keeps counting from case to case, so frames are measured from here to make the
    // same labels fit each case.
    const std::int64_t start = engine_.clock().frame();
    std::vector<std::string> fired;
    const auto note = [&](const std::string& label) {
      // The label is copied because the parameter is gone once note returns; fired and start are
      // referenced and last until the end of the case.
      return [&, label] {
        fired.push_back(label + "@" + std::to_string(engine_.clock().frame() - start));
      };
    };
    // At 60 frames a second, 0.5 is frame 30 and every 30th after it, 0.75 is frame 45, 1.1 is
    // frame 66 and 1.25 is frame 75.
    owner.Every(0.5, 0.5, note("Tick every"), "Tick");
    owner.After(0.75, note("Tick after"), "Tick");
    owner.After(1.25, note("Blink"), "Blink");
    other.After(1.1, note("Other Tick"), "Tick");

    // Cancelling happens in frame 10, before the earliest timer is due in frame 30, so a cancelled
    // name must not appear in the list at all.
    engine_.RunFrames(10);
    owner.CancelInvoke(c.cancelled);
    for (const std::string name : {"Tick", "Blink"})
      EXPECT_EQ(owner.IsInvoking(name), name != c.cancelled) << name;
    EXPECT_TRUE(other.IsInvoking("Tick")) << "another component's timer of the same name";
    engine_.RunFrames(110);
    EXPECT_EQ(fired, c.fired);
    EXPECT_EQ(owner.IsInvoking("Tick"), c.cancelled != "Tick") << "only the repeating one is left";
    EXPECT_FALSE(owner.IsInvoking("Blink")) << "a delayed call is over once it has run";

    // The timers refer to this case's fired vector. They have to go with their components before
    // the vector does, or the repeating one would write to it during the next case.
    engine_.DestroyNow(owner.object());
    engine_.DestroyNow(other.object());
  }
}

TEST_F(EngineTest, LoadRequestedInAClickLetsLaterListenersRun) {
  engine_.RegisterScreen("Menu", [](Engine& e) { e.CreateObject("MenuRoot"); });
  engine_.RegisterScreen("Play", [](Engine& e) { e.CreateObject("PlayRoot"); });
  engine_.LoadFirstScreen();
  EventHook click;
  std::vector<std::string> out;
  click.AddListener([&] {
    out.push_back("first");
    engine_.LoadScreen("Play");
  });
  click.AddListener([&] {
    out.push_back("second on " + engine_.screen_name());
    out.push_back(engine_.FindByName("MenuRoot") != nullptr ? "menu still there" : "menu gone");
  });
  // Posting makes the click happen inside a frame, where a load requested by a listener has to
  // wait for the end of that same frame.
  engine_.Post([&] { click.Invoke(); });
  engine_.Frame();
  EXPECT_THAT(out, ElementsAre("first", "second on Menu", "menu still there"));
  EXPECT_EQ(engine_.screen_name(), "Play");
}

TEST_F(EngineTest, AsyncLoadProgressRisesThenCompletes) {
  engine_.RegisterScreen("Menu", {});
  engine_.RegisterScreen("Play", [](Engine& e) { e.CreateObject("PlayRoot"); });
  engine_.LoadFirstScreen();
  auto load = engine_.LoadScreenAsync("Play");
  ASSERT_NE(load, nullptr);
  std::vector<float> seen;
  // The limit of 20 frames makes a load that never finishes fail the assertion below instead of
  // hanging the test.
  for (int frame = 0; frame < 20 && !load->done(); ++frame) {
    engine_.Frame();
    seen.push_back(load->progress());
  }
  ASSERT_TRUE(load->done());
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  // At least three values make the index size() - 2 below valid and leave something before it for
  // the sorted check to compare.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[seen.size() - 2], 0.9f) << "exactly, as screens compare it with 0.9";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(engine_.screen_name(), "Play");
  EXPECT_EQ(engine_.LoadScreenAsync("Nowhere"), nullptr);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Nowhere"));
}

TEST_F(EngineTest, ASecondRequestInTheSameFrameReplacesTheFirst) {
  engine_.RegisterScreen("A", {});
  engine_.RegisterScreen("B", {});
  engine_.RegisterScreen("C", {});
  engine_.LoadFirstScreen();
  // The handle is kept to see what becomes of a load that loses its place to a later request: it
  // reads as replaced and not as done.
  auto replaced = engine_.LoadScreenAsync("B");
  engine_.LoadScreen("C");
  engine_.Frame();
  EXPECT_EQ(engine_.screen_name(), "C");
  EXPECT_TRUE(replaced->replaced());
  EXPECT_FALSE(replaced->done());
  // More frames, to show that the replaced load is dropped and does not take effect late.
  engine_.RunFrames(10);
  EXPECT_EQ(engine_.screen_name(), "C");
}

// The shared pointer is taken by value, so the operation stays alive for the whole wait even when
// the caller keeps no handle of its own.
Routine WaitForLoad(std::shared_ptr<LoadOperation> load, std::vector<std::string>& out) {
  co_await Until(load);
  out.push_back("loaded");
}

TEST_F(EngineTest, ARoutineCanWaitForAnAsyncLoad) {
  engine_.RegisterScreen("A", {});
  engine_.RegisterScreen("B", {});
  engine_.LoadFirstScreen();
  Recorder& keeper = AddRecorder("Keeper");
  // Without this, loading B would destroy Keeper together with screen A, and its routine would end
  // before it could note "loaded".
  engine_.SurviveScreenLoads(keeper.object());
  std::vector<std::string> out;
  keeper.StartRoutine(WaitForLoad(engine_.LoadScreenAsync("B"), out));
  engine_.RunFrames(20);
  EXPECT_THAT(out, ElementsAre("loaded"));
}

TEST_F(EngineTest, PersistentHookEntriesBindByName) {
  // Hook entries name the component type by text, so it has to be registered. The next test
  // registers it too, which lets either one run alone.
  TypeRegistry::Global().Register<Recorder>();
  Recorder& target = AddRecorder("Target");
  EventHook hook;
  // Names the object, the component type on it, the operation and its argument; empty braces mean
  // no argument.
  hook.entries.push_back(HookEntry{target.object().ref(), "Recorder", "Ping", {}});
  hook.entries.push_back(HookEntry{target.object().ref(), "Recorder", "Missing", {}});
  std::vector<std::string> order;
  hook.AddListener([&] { order.push_back("listener"); });
  TakeJournal();
  hook.Invoke();
  // The entry with the unknown operation is logged and passed over: neither the valid entry nor
  // the listener is lost because of it.
  EXPECT_THAT(TakeJournal(), ElementsAre("Target:ping"));
  EXPECT_THAT(order, ElementsAre("listener"));
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Missing"));

  engine_.DestroyNow(target.object());
  // Drops the entry with the unknown operation, leaving one that is valid except that its object
  // no longer exists.
  hook.entries.resize(1);
  hook.Invoke();
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "target object is gone"));
}

TEST_F(EngineTest, AnOperationWithAndWithoutAnArgumentBindsByTheArgument) {
  TypeRegistry::Global().Register<Recorder>();
  Recorder& target = AddRecorder("Target");
  EventHook hook;
  // The argument picks the form of Ping: 7 leads to PingWith, and the empty one below to the form
  // without an argument.
  hook.entries.push_back(HookEntry{target.object().ref(), "Recorder", "Ping", 7});
  hook.entries.push_back(HookEntry{target.object().ref(), "Recorder", "Ping", {}});
  TakeJournal();
  hook.Invoke();
  EXPECT_TRUE(target.type().Call(target, "Ping", 3));
  EXPECT_TRUE(target.type().Call(target, "Ping"));
  // Ping has no form that takes a text, so the call returns false and adds nothing to the journal;
  // the list below has four entries for five calls.
  EXPECT_FALSE(target.type().Call(target, "Ping", std::string("text"))) << "no text form";
  EXPECT_THAT(TakeJournal(),
              ElementsAre("Target:ping 7", "Target:ping", "Target:ping 3", "Target:ping"));
  EXPECT_EQ(target.type().FindOp("Ping", true)->arg, ArgKind::Int);
  EXPECT_EQ(target.type().FindOp("Ping", false)->arg, ArgKind::None);
}

}  // namespace
}  // namespace vd

namespace vd {
namespace {

class CountingService : public EngineService {
 public:
  explicit CountingService(Engine&) {}
  int uses = 0;
};

class ServiceUser : public Component {
 public:
  // Static because it is read after the components that count here have been destroyed. The test
  // sets it to 0 before it starts.
  static inline int destroyed_with_service = 0;
  static void Describe(Describer<ServiceUser>& d) { d.name("ServiceUser"); }
  void OnDestroyed() override {
    // FindService() only looks, while Service() would make a missing service and so hide the very
    // failure this count is there to detect.
    if (engine().FindService<CountingService>() != nullptr)
      ++destroyed_with_service;
  }
};

// Uses no fixture, because the engine has to be destroyed in the middle of the test, at the end of
// the inner block, so that the count can be read afterwards. The scratch directory is declared
// outside and outlasts it.
TEST(EngineServices, MadeOnceAndOutliveEverySceneObject) {
  test::ScratchDir dir;
  Log::SetEcho(false);
  EngineOptions options;
  options.data_dir = dir.path();
  ServiceUser::destroyed_with_service = 0;
  {
    Engine engine(options);
    // A service does not exist until Service() first asks for it; the second request below returns
    // the same object.
    EXPECT_EQ(engine.FindService<CountingService>(), nullptr);
    CountingService& service = engine.Service<CountingService>();
    EXPECT_EQ(&engine.Service<CountingService>(), &service);
    engine.CreateObject("User").Add<ServiceUser>();
    engine.CreateObject("Other").Add<ServiceUser>();
  }
  EXPECT_EQ(ServiceUser::destroyed_with_service, 2)
      << "the engine destroys its objects while its services still exist";
}

}  // namespace
}  // namespace vd
