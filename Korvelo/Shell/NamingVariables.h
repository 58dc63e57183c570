#pragma once

// Gives file and folder naming (ingest renames, folder templates) the template-variable
// engine, so every variable a caption can use works in a file name too. Naming lives
// below the engine's application wiring and only holds a seam for it.
namespace NamingVariables {

// Installs the engine into NameExpansion; once, at launch.
void install();

} // namespace NamingVariables
