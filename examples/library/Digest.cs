// SPDX-License-Identifier: MIT
// Computes the two digest values of a descriptor with the objdigest library, in the
// caller's own process, and prints them ready to put into it.
// usage: mono Digest.exe FIELDS DATA-FILE   (built with mcs Digest.cs)
using System;
using System.Runtime.InteropServices;
using System.Text;

public static class Objdigest {
  public const int Written = 0, Quiet = 1, Failed = 2;

  // objdigest.dll on Windows, libobjdigest.so (the -dev package's link) on Linux.
  // Winapi is __stdcall on 32-bit Windows and the C convention everywhere else.
  const string Library = "objdigest";

  // The field text is bytes, passed as a byte[] with its length, so that no
  // conversion touches it: .NET marshals a string in the ANSI code page by default on
  // Windows. Paths: UTF-8 bytes ending in a NUL here, UTF-16 through the _w function.
  [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
  static extern int objdigest_digest_file(byte[] fields, UIntPtr fieldsSize, byte[] dataPath,
      byte[] result, byte[] message, UIntPtr messageSize, out UIntPtr messageLength);

  [DllImport(Library, CallingConvention = CallingConvention.Winapi, ExactSpelling = true,
             CharSet = CharSet.Unicode)]
  static extern int objdigest_digest_file_w(byte[] fields, UIntPtr fieldsSize, string dataPath,
      byte[] result, char[] message, UIntPtr messageSize, out UIntPtr messageLength);

  // DigestFile: the status (Written, Quiet or Failed); when Written, the data digest
  // and the checksum; when Failed, what went wrong.
  public static int DigestFile(byte[] fields, string dataPath, out string dataDigest,
                               out string checksum, out string message) {
    var result = new byte[61];
    UIntPtr length;
    int status;
    if (Environment.OSVersion.Platform == PlatformID.Win32NT) {
      // The wide function: every path, whatever the ANSI code page holds.
      var text = new char[1024];
      status = objdigest_digest_file_w(fields, (UIntPtr)fields.Length, dataPath, result, text,
                                       (UIntPtr)text.Length, out length);
      message = new string(text, 0, Array.IndexOf(text, '\0'));
    } else {
      var text = new byte[1024];
      status = objdigest_digest_file(fields, (UIntPtr)fields.Length,
                                     Encoding.UTF8.GetBytes(dataPath + "\0"), result, text,
                                     (UIntPtr)text.Length, out length);
      message = Encoding.UTF8.GetString(text, 0, Array.IndexOf(text, (byte)0));
    }
    dataDigest = status == Written ? Encoding.ASCII.GetString(result, 0, 28) : null;
    checksum = status == Written ? Encoding.ASCII.GetString(result, 30, 28) : null;
    return status;
  }
}

public static class Digest {
  public static int Main(string[] args) {
    if (args.Length != 2) {
      Console.Error.WriteLine("usage: Digest.exe FIELDS DATA-FILE");
      return 2;
    }
    string dataDigest, checksum, message;
    // The field text as UTF-8; a caller that must match objdigest.exe's result on
    // Windows encodes it in the ANSI code page, as the program hashes it there.
    int status = Objdigest.DigestFile(Encoding.UTF8.GetBytes(args[0]), args[1], out dataDigest,
                                      out checksum, out message);
    if (status == Objdigest.Quiet) {
      Console.Error.WriteLine("no digest: a usable field text and an existing data file are needed");
    } else if (status == Objdigest.Failed) {
      Console.Error.WriteLine("objdigest: " + message);
    } else {
      Console.WriteLine("SHA1D=\"{0}\"\nchecksum=\"{1}\"", dataDigest, checksum);
    }
    return status;
  }
}
