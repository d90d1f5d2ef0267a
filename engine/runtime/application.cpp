/*
 * Keeps the process-wide pointer to the current application and a copy of the drawing-surface
 * settings, which can be set before an application exists.
 */
#include "engine/runtime/application.h"

#include "engine/core/log.h"

namespace engine {
namespace {
Application* g_app = nullptr;
GLContextAttrs g_attrs;
}  // namespace

Application::Application() {
  if (g_app) SPROUT_LOGW("app", "a second Application replaces the first");
  g_app = this;
}

Application::~Application() {
  // A replaced application that dies later must leave its successor registered.
  if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

}  // namespace engine
