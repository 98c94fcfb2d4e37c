// The converter and the page, as one function: started below for the page,
// and from its own text in a worker (see page/worker.js).
function mcconvProgram() {
