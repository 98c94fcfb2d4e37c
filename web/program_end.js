}
mcconvProgram();
