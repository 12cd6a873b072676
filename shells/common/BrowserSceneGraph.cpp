#include "BrowserSceneGraph.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

bool CanMakeOpenGLContext() {
  // The engine's views share their contexts with the application's (the global share context),
  // so a context that cannot share with it is as good as none.
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  if (shared && !shared->isValid()) return false;
  QOpenGLContext context;
  context.setShareContext(shared);
  return context.create();
}

bool ChooseSoftwareSceneGraphWithoutOpenGL() {
  if (CanMakeOpenGLContext()) return false;
  QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
  return true;
}
