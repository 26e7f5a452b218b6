#pragma once
// Warnings and errors are written once per text (see Log::Write): one broken file or missing
// object met every frame would otherwise flood the log and slow the game. A repeat is counted
// instead.
namespace engine {

// Writes one line per text that came again, with how often, and starts counting anew. The app
// does this when it quits.
void ReportLogRepeats();
// Forgets the texts written so far (a new LogCapture starts from none).
void ForgetLogRepeats();

}  // namespace engine
