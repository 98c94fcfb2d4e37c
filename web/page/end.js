  // In the worker the page starts from its own text: it reads recordings.
  if (typeof document === 'undefined') readRecordingsInWorker();
  else if (runtimeInitialized) start();
  else Module.onRuntimeInitialized = start;
})();
