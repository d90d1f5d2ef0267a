#pragma once
// The Director: the running scene, the display settings and the frame step.
//
// One frame (stepFrame) runs, in this order:
//   1. time advances by dt;
//   2. input queued since the last frame is delivered;
//   3. timers and per-frame updates, in the order they were scheduled;
//   4. actions, in the order they were started;
//   5. a scene change that is due takes place (see replaceScene);
//   6. the autorelease pool drains;
//   7. drawing, when a renderer is installed.
// See engine/runtime/README.md for the exact timing rules.
//
// Display: the design resolution has a fixed height. For a frame (window) of W × H pixels and
// a design resolution of w × h, the visible area is (h · W / H) × h design units with its
// origin at (0, 0); the window size and the visible size are the same.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Label;
class LayerColor;
class Renderer;
class Scene;
class Scheduler;

class Director {
 public:
  static Director* getInstance();
  // The Director if one exists, else null (for teardown paths that must not create one).
  static Director* peekInstance();
  // Tears the Director down: the scenes exit and are released, timers, actions and listeners
  // are dropped, the autorelease pool is drained. The next getInstance() starts afresh.
  static void purge();

  // --- Scenes ---------------------------------------------------------------------------
  // The first scene: it becomes the running scene at once (onEnter is called now). Later
  // calls act like replaceScene.
  void runWithScene(Scene* scene);
  // Replaces the running scene. Without a fade the swap happens at the end of the current
  // frame's action pass (or of the next frame when called between frames), so the code that
  // asked keeps running on a live scene. With a fade of f seconds the old scene stays running
  // and fades to black; the new scene becomes the running scene in the first frame at or
  // past request time + f, and then appears out of black over f / 2 (drawing only). Touches
  // and keys are dropped while the old scene fades. A later request overrides a pending one.
  void replaceScene(Scene* scene, float fadeSeconds = 0);
  // Like replaceScene without a fade, but keeps the running scene below the new one.
  void pushScene(Scene* scene);
  // Goes back to the scene below (at the same point in the frame). Ignored with a log line
  // when there is nothing below.
  void popScene();
  Scene* getRunningScene() const;
  size_t getSceneStackSize() const { return stack_.size(); }
  bool isTransitioning() const { return pending_.active; }
  // Ends the scenes (they exit and are released); the Director stays usable.
  void end();

  // --- Display --------------------------------------------------------------------------
  void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return frameSize_; }
  void setDesignResolution(float width, float height);
  const Size& getDesignResolution() const { return designSize_; }
  Size getVisibleSize() const { return visibleSize_; }
  Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
  Size getWinSize() const { return visibleSize_; }
  // A window position in pixels (origin top left, y down) in design units.
  Vec2 convertFrameToDesign(const Vec2& pixel) const;
  // The figures of the frames in the bottom left corner, drawn over everything: the time a
  // frame took (as the back end reports it, reportFrameTime), the renderer's draw calls and
  // the quads on screen. Refreshed a few times a second so that they can be read.
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  // The real time the last frame took to step, draw and show (the window runner measures it).
  void reportFrameTime(double seconds) { frameSeconds_ = seconds; }

  // --- Loop -----------------------------------------------------------------------------
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return animationInterval_; }
  // While stopped, stepFrame does nothing and time stands still.
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }

  // One frame of dt seconds (negative counts as 0). The back ends call this. With `draw`
  // false the frame is not drawn even with a renderer installed (a window catching up on
  // fixed steps draws only the last of them).
  void stepFrame(double dt, bool draw = true);
  // Draws the running scene with the installed renderer now, outside the frame step (a
  // picture of the current state without moving time on); nothing without a renderer.
  void drawNow();

  // --- Fast clock (engine/runtime/README.md, "Fast clock") ------------------------------
  // How many of the coming frames of dt seconds can be skipped: frames in which nothing
  // anyone could see would happen (no input, no timer due, no action call or end, no scene
  // change, ...), at most maxFrames and only frames whose time is before `before`.
  int skippableFrames(int maxFrames, double dt,
                      double before = std::numeric_limits<double>::infinity()) const;
  // Passes n frames of dt at once, n from skippableFrames: time and the frame count move on as
  // if each had been stepped, self-contained updates are called for each, and timers and
  // actions end up where stepping would have left them after the last one. Nothing is drawn.
  void skipFrames(int n, double dt);
  // A frame time before which nothing happens that anyone could see (see skippableFrames);
  // `why`, when given, is set to what it is (for finding what keeps a scene from skipping).
  double nextEventTime(std::string* why = nullptr) const;
  // Nothing is left that will end by itself: no input queued, no scene change pending, no
  // one-shot or counted timer, no action that ends, no per-frame update that must be stepped.
  // What repeats for ever (timers, RepeatForever, refreshes) may still be running.
  bool isIdle() const;
  // Virtual seconds since start (the sum of the frames' dt).
  double getTime() const { return time_; }
  unsigned long getTotalFrames() const { return frames_; }
  bool isInFrame() const { return inFrame_; }

  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actionManager_.get(); }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

  // Null (the default) is headless: nothing is drawn and the tree walk is skipped.
  // Also makes it the current renderer (Renderer::current) and sets its viewport.
  void setRenderer(Renderer* renderer);
  Renderer* getRenderer() const { return renderer_; }
  // The black of a fade transition now (0 = none, 255 = full).
  uint8_t getTransitionCover() const;

 private:
  Director();
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  enum class Op { Replace, Push, Pop };
  struct Pending {
    bool active = false;
    Op op = Op::Replace;
    Ptr<Scene> scene;
    double fade = 0;
    double start = 0;
  };

  void request(Op op, Scene* scene, double fade);
  void finishPending();
  void enter(Scene* scene);
  void exit(Scene* scene);
  void updateVisibleSize();
  void draw();
  void drawStats();
  void teardown();

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<EventDispatcher> eventDispatcher_;
  std::vector<Ptr<Scene>> stack_;
  Pending pending_;
  double fadeInStart_ = 0;
  double fadeInLength_ = 0;

  Size frameSize_{800, 1280};
  Size designSize_{800, 1280};
  Size visibleSize_{800, 1280};
  double animationInterval_ = 1.0 / 60;
  bool animating_ = true;
  bool displayStats_ = false;
  double frameSeconds_ = 0;
  int statsDraws_ = 0;  // the renderer's draw calls in the last frame
  Ptr<Label> statsLabel_;
  Ptr<LayerColor> statsBack_;
  unsigned long statsShownAt_ = 0;  // the frame whose figures the label shows
  double time_ = 0;
  unsigned long frames_ = 0;
  bool inFrame_ = false;
  Renderer* renderer_ = nullptr;
  std::vector<double> skipTimes_;  // skipFrames' scratch
};

}  // namespace engine
