/*
 * Builds a throwaway PKI with OpenSSL. It makes a P-256 key and a self-signed CA certificate, then
 * a second key and a server certificate signed by the CA key, and writes all three as PEM files
 * into the given folder. Every OpenSSL failure that is checked becomes a std::runtime_error
 * through Check, and the unique_ptr aliases free keys and certificates on every path.
 */
#pragma once
// Certificates made at test time: a test CA and a server certificate it
// signs for the IP address 127.0.0.1 only (so "localhost" is a wrong name).
// Written as PEM files into a folder the test owns.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace quillo::testing {

struct TestCertificates {
  std::string caFile;    // the CA's certificate
  std::string certFile;  // the server's certificate
  std::string keyFile;   // the server's private key
};

namespace certdetail {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

inline void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

inline Key NewKey() {
  Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Check(key != nullptr, "key");
  return key;
}

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "extension");
  // X509_add_ext stores its own copy, so the local extension is freed right after.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

inline Cert NewCert(EVP_PKEY* key, const char* commonName, long serial) {
  Cert cert(X509_new(), &X509_free);
  Check(cert != nullptr, "certificate");
  // Version value 2 means X.509 v3, the version that carries extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from one hour before now until one day after.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

// A non-null cert is written as a certificate; otherwise key is written as an unencrypted private
// key. The file is closed before the result is checked, so a failed write does not leave it open.
inline void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  Check(f != nullptr, "file");
  bool ok = cert ? PEM_write_X509(f, cert) == 1
                 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(f);
  Check(ok, "PEM");
}

}  // namespace certdetail

inline TestCertificates MakeTestCertificates(const std::string& folder) {
  using namespace certdetail;
  Key caKey = NewKey();
  Cert ca = NewCert(caKey.get(), "Quillo Test CA", 1);
  // Issuer equal to its own subject makes the CA self-signed.
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // The server's authority key identifier with "keyid:always" needs this identifier on the CA, so
  // this must come first; otherwise that extension cannot be built and Check throws.
  AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  // Signed after all extensions are added, since anything added later would not be covered by the
  // signature.
  Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

  Key serverKey = NewKey();
  Cert server = NewCert(serverKey.get(), "127.0.0.1", 2);
  X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
  AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  // The only subject alternative name is the IP address, so a client checking the host name
  // "localhost" rejects it.
  AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1");
  AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

  TestCertificates files{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
  WritePem(files.caFile, ca.get(), nullptr);
  WritePem(files.certFile, server.get(), nullptr);
  WritePem(files.keyFile, nullptr, serverKey.get());
  return files;
}

}  // namespace quillo::testing
