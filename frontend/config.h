// quorle.ini reading.
#pragma once

struct Application;

// Reads the [Engine] section settings of quorle.ini into the Application when
// the file exists in the current directory.
void readConfiguration(Application& app);
