// How the browser engine's views draw. They are Qt Quick scenes, which by default draw with
// OpenGL; where no OpenGL context can be made (the offscreen platform, a display without GL)
// the first view would end the process as it is sized. The shell then has them draw with
// Qt Quick's software scene graph instead. Chosen before the engine starts: Qt Quick takes
// the choice only before its first window.
#pragma once

// True when an OpenGL context that shares with the application's can be made.
bool CanMakeOpenGLContext();

// The software scene graph when no OpenGL context can be made (true); nothing otherwise.
bool ChooseSoftwareSceneGraphWithoutOpenGL();
