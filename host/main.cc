// The corvella program: creates the application and runs it.
#include "my_application.h"

int main(int argc, char** argv) {
  // The app paints with Cairo alone. Unless GL is off, GDK loads the GL driver when it opens the
  // display, only to choose visuals, and keeps it resident: tens of MB (Mesa's software renderer
  // brings LLVM). A GDK_GL the user set stands.
  g_setenv("GDK_GL", "disable", FALSE);
  g_autoptr(MyApplication) app = my_application_new();
  return g_application_run(G_APPLICATION(app), argc, argv);
}
