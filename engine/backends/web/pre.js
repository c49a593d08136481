// The game's debug log goes to stderr: in the browser, plain console lines like stdout's.
Module['printErr'] = Module['printErr'] || function (text) { console.log(text); };
