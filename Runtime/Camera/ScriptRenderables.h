#pragma once

class MonoBehaviour;

// Script behaviours with OnRenderObject or OnPreCullObject join the render
// manager's camera renderables through one adapter per behaviour (the
// scripting layer sits below the render pipeline, so a behaviour can't be a
// Renderable itself). These are what the ScriptRenderRegistration service does.

// Adds the behaviour's adapter at the queue, making the adapter on first use;
// a behaviour may be added at several queues. Nothing happens while there is
// no render manager.
void AddScriptCameraRenderable(MonoBehaviour& behaviour, int queue);
// Removes every entry of the behaviour and frees its adapter.
void RemoveScriptCameraRenderable(MonoBehaviour& behaviour);
// The behaviour is being destroyed: the same as removing it.
void ScriptCameraRenderableDestroyed(MonoBehaviour& behaviour);

// Behaviours that currently have an adapter.
int GetScriptCameraRenderableCount();
