// The UCI command interpreter.
#pragma once

struct Engine;
struct Application;
class ProtocolHandler;

ProtocolHandler* createUciProtocol(Engine& engine, Application& app);
