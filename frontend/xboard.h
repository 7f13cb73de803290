// The xboard (CECP) command interpreter.
#pragma once

struct Engine;
struct Application;
class ProtocolHandler;

ProtocolHandler* createXboardProtocol(Engine& engine, Application& app);
