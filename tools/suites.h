// Test suites and speed runs started from the command line.
#pragma once

struct Application;

int runPerftSuite(Application& app, const char* fileName, int depth);  // 0 = failure
int runTestSuite(Application& app, const char* fileName, float seconds);  // 0 = failure
void runEvalSuite(Application& app, const char* fileName);
void runFenCheck(Application& app, const char* fileName);
void runSeeSuite(Application& app, const char* fileName);
