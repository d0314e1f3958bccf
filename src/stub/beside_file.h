#pragma once
// Whether a web stub takes the setup file lying beside it instead of downloading it. The
// stub's folder is often one that every program of the user may write (Downloads), and the
// stub usually runs elevated: a file found there proves nothing by its name or its token alone.
// A signed stub takes it only when it carries a good signature by the stub's own signer; an
// unsigned stub takes it only when it does not run elevated (then the file gets no more rights
// than whoever put it there). Otherwise the file is downloaded.
bool UseFileBesideStub(bool stubSigned, bool fileSignerOk, bool elevated);
