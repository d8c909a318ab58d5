#pragma once
// zarn-batch's runs across the ranks of an MPI run (mpirun or srun).

#include <QString>
#include <functional>

// Whether this process was started as a rank of an MPI run.
bool LaunchedByMpi();

// Starts MPI and reads the plan on every rank with `read` (a UserError
// refuses it), giving this rank's number and the number of ranks. False when
// any rank refused: rank 0 has said why and MPI is finalized.
bool MpiReadPlanOnEveryRank(const std::function<void()> &read, int &rank, int &ranks);

// Threads of one rank: those asked for, else the node's cores shared among
// the ranks on it.
int MpiThreadsPerRank(int asked);

// A seasonal analysis or supply plan over the ranks; the exit status.
int RunBatchMpi(const QString &planPath, const QString &programDir, bool resume, int threads);

// A calibration plan over the ranks; the exit status.
int RunCalibrationMpi(const QString &planPath, const QString &programDir, int threads);
