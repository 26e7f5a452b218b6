// Programs of the web build run under Node (the test suites, the headless program): they see
// the host's environment, and each gets a temporary folder of its own, since every WebAssembly
// process reports the same process id and names built from it would collide.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  var fs = require('fs'), os = require('os'), path = require('path');
  for (var key in process.env) ENV[key] = process.env[key];
  var dir = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'jp-node-'));
  ENV['TMPDIR'] = dir;
  process.on('exit', function () { fs.rmSync(dir, { recursive: true, force: true }); });
}]);
