#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, as the
// core utilities do, so that the next files the program opens cannot take
// their numbers: a message meant for standard error would otherwise land in
// the output or a spill file. Standard input is opened for writing and the
// other two for reading, so that a read or write the caller meant for the
// closed stream fails (EBADF) rather than quietly reading nothing or losing
// bytes. Call it first in main, before anything opens a file.
void openClosedStandardStreams();
